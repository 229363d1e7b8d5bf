#pragma once

#include <QObject>

#include <functional>

class Controls;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class RecordSearchRun;
class ExamStore;
class SearchResultModel;
class UserPrompt;

// The search group of the "记录" page: five inputs, the scope spinner, the
// search and clear buttons and the result list. A click on a result opens
// that record the way the record tree does.
class RecordSearchPanel : public QObject
{
    Q_OBJECT
public:
    // openItem selects, expands and loads a record-tree item.
    RecordSearchPanel(Controls &controls, ExamStore &store, UserPrompt &prompt, std::function<void(int)> openItem,
                      QObject *parent = nullptr);

    // "搜索".
    void search();
    // "清空": stops a running search, otherwise empties the result list.
    void clearOrStop();
    // The database is going away: stop and forget the results.
    void reset();
    // Others changed the database: each result is found again where it
    // now is, and those deleted leave the list.
    void followStore();

    RecordSearchRun &run() { return *m_run; }
    SearchResultModel &results() { return *m_results; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onFinished();

    Controls &m_c;
    ExamStore &m_store;
    UserPrompt &m_prompt;
    std::function<void(int)> m_openItem;
    RecordSearchRun *m_run;
    SearchResultModel *m_results;
    QLabel *m_scope;
    QLineEdit *m_inputs[5];
    QPushButton *m_searchButton;
    QPushButton *m_clearButton;
    QTreeView *m_view;
};
