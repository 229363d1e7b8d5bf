/*
 * Copies a local pair's examinations into the department's database. examinationsOf reads the pair
 * in order, remembering each folder node by item index so every examination carries its year and
 * month names. For each batch, run opens one transaction, asks which item numbers were noted
 * already and finds the tree's last year and month with lastPlace. It then appends folder nodes
 * when the names change and appends copies with fresh item numbers, noting each with noteImported.
 * Counts are added, and stopping is checked, only after a batch commits.
 */
#include "LocalPairImport.h"

#include "DepartmentStore.h"
#include "RecordFiler.h"
#include "RecordStore.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// One examination of the pair and the folders it is under there.
struct SourceExam
{
    int number = 0;      // record number in the pair
    int itemNumber = 0;  // 项目编号 in the pair
    QString year;
    QString month;
};

// The pair's examinations in its order, with the names of their folders.
QList<SourceExam> examinationsOf(const RecordStore &source)
{
    QList<SourceExam> out;
    const int n = source.recordCount();
    const QStringList fields{ExamField::ItemNumber, ExamField::ItemIndex, ExamField::ParentIndex, ExamField::ImageIndex,
                             ExamField::ItemName};
    QHash<int, std::pair<int, QString>> folders; // item index -> parent index, name
    // Reads 2000 records per call: for n = 4500, that is 1..2000, 2001..4000, then 4001..4500.
    for (int first = 1; first <= n; first += 2000) {
        for (const ExamRecord &r : source.records(first, std::min(n, first + 1999), fields)) {
            if (r.imageIndex >= NodeIcon::FolderCollapsed) {
                folders.insert(r.itemIndex, {r.parentIndex, r.itemName});
                continue;
            }
            SourceExam e;
            // The record number is the item index plus one. run rereads that record and counts it
            // failed if its item number no longer matches.
            e.number = r.itemIndex + 1;
            e.itemNumber = r.itemNumber;
            // A parent not yet seen as a folder gives the default pair, so the name is empty; a
            // month with no known year gives an empty year the same way.
            const auto month = folders.value(r.parentIndex, {-1, QString()});
            e.month = month.second;
            e.year = folders.value(month.first, {-1, QString()}).second;
            out.append(e);
        }
    }
    return out;
}

// The last year node of the department's tree and its last month, as a
// filing finds them: a new examination goes there when the names agree.
struct Place
{
    int yearIndex = -1;
    QString year;
    int monthIndex = -1;
    QString month;
};

Place lastPlace(const ExamStore &store)
{
    Place p;
    // An empty store leaves both indexes at -1, so the first examination filed appends a year node
    // and a month node.
    if (store.recordCount() == 0)
        return p;
    const Condition years{{ExamField::ParentIndex, FieldTerm::Op::Eq, -1}};
    // Year nodes are those whose parent index is -1; the one with the largest item index counts as
    // the last.
    const int yi = store.maxValue(ExamField::ItemIndex, years);
    const int yrec = store.recordNumberOfIndex(yi);
    if (yrec <= 0 || store.field(yrec, ExamField::ParentIndex).toInt() != -1)
        return p;
    p.yearIndex = yi;
    p.year = store.field(yrec, ExamField::ItemName).toString();
    const Condition months{{ExamField::ParentIndex, FieldTerm::Op::Eq, yi}};
    // Checking the count first keeps monthIndex at -1 for a year with no months, which makes run
    // append one.
    if (store.count(months) > 0) {
        p.monthIndex = store.maxValue(ExamField::ItemIndex, months);
        p.month = store.field(store.recordNumberOfIndex(p.monthIndex), ExamField::ItemName).toString();
    }
    return p;
}

} // namespace

LocalPairImport::LocalPairImport(RecordStore &source, DepartmentStore &target)
    : m_source(source)
    , m_target(target)
{
}

ImportSummary LocalPairImport::run()
{
    ImportSummary s;
    if (!m_source.isOpen() || !m_target.isOpen()) {
        s.error = QStringLiteral("数据库未打开");
        return s;
    }
    // The pair's identity is what importedAlready and noteImported key on; without it a rerun
    // could not tell what was filed.
    const QString source = m_source.pairIdentity();
    if (source.isEmpty()) {
        s.error = QStringLiteral("本机数据库没有标识，无法导入");
        return s;
    }
    const QList<SourceExam> exams = examinationsOf(m_source);
    s.total = int(exams.size());
    int batches = 0;
    for (qsizetype first = 0; first < exams.size(); first += m_batchSize) {
        const QList<SourceExam> batch = exams.mid(first, m_batchSize);
        int filed = 0, pictures = 0, skipped = 0, failed = 0;
        {
            StoreTransaction tx(m_target);
            QList<int> numbers, done;
            for (const SourceExam &e : batch)
                numbers << e.itemNumber;
            if (!tx.isActive() || !m_target.importedAlready(source, numbers, &done)) {
                s.error = RecordFiler::failureReason(m_target);
                return s;
            }
            const QSet<int> already(done.begin(), done.end());
            QSet<int> inBatch;
            // Read inside each batch's transaction, so it includes nodes the previous batch or
            // other rooms appended.
            Place place = lastPlace(m_target);
            bool ok = true;
            for (const SourceExam &e : batch) {
                // An item number twice in one pair is filed once, as the
                // database's key would refuse the second.
                if (already.contains(e.itemNumber) || inBatch.contains(e.itemNumber)) {
                    ++skipped;
                    continue;
                }
                const auto r = m_source.record(e.number);
                if (!r || r->itemNumber != e.itemNumber) {
                    ++failed;
                    continue;
                }
                // A differing year name always appends a new year node, even if an older year of
                // that name exists. The month is then reset so a new month follows. For example,
                // with last place 2023/05 and pair folders 2023/05, 2023/06, 2024/01: the first
                // goes into the existing month, the second gets a new month under 2023, and the
                // third gets a new year and month.
                if (place.yearIndex < 0 || place.year != e.year) {
                    place.yearIndex = m_target.appendNode(e.year, -1, NodeIcon::FolderCollapsed);
                    place.year = e.year;
                    place.monthIndex = -1;
                    ok = place.yearIndex >= 0;
                }
                if (ok && (place.monthIndex < 0 || place.month != e.month)) {
                    place.monthIndex = m_target.appendNode(e.month, place.yearIndex, NodeIcon::FolderCollapsed);
                    place.month = e.month;
                    ok = place.monthIndex >= 0;
                }
                if (!ok)
                    break;
                ExamRecord copy = *r;
                // The copy takes the department's next item number and the end position; the
                // pair's item number survives only in noteImported.
                copy.itemNumber = m_target.newItemNumber();
                copy.itemIndex = m_target.recordCount();
                copy.parentIndex = place.monthIndex;
                copy.expanded = false;
                ok = m_target.append(copy) > 0 && m_target.noteImported(source, e.itemNumber);
                if (!ok)
                    break;
                inBatch.insert(e.itemNumber);
                ++filed;
                if (!r->picture.isEmpty())
                    ++pictures;
            }
            // Any failure returns before this batch's counts are added, so the summary reflects
            // committed batches only.
            if (!ok || !tx.commit()) {
                s.error = RecordFiler::failureReason(m_target);
                return s;
            }
        }
        s.examinations += filed;
        s.pictures += pictures;
        s.skipped += skipped;
        s.failed += failed;
        // Batches that only skipped don't count toward the limit, so a rerun passes over an
        // already-imported prefix.
        if (filed > 0)
            ++batches;
        const int dealt = s.examinations + s.skipped + s.failed;
        // A false from progress, like the limit below, stops only when examinations remain; after
        // the last batch it has no effect.
        if (m_progress && !m_progress(dealt, s.total) && dealt < s.total) {
            s.stopped = true;
            return s;
        }
        if (m_batchLimit > 0 && batches >= m_batchLimit && dealt < s.total) {
            s.stopped = true;
            return s;
        }
    }
    return s;
}
