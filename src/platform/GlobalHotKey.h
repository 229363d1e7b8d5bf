#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// A key that reaches the workstation wherever the input focus is: an X11
// key grab on the root window. Where no X11 connection exists (offscreen,
// other platforms) the key works only while a window of ours has the focus.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // keySym is an X11 keysym (F4 is 0xFFC1); shortcutKey the Qt key for the fallback.
    GlobalHotKey(unsigned keySym, int shortcutKey, QObject *parent = nullptr);
    ~GlobalHotKey() override;

    bool registerKey(QObject *fallbackWindow);
    void unregisterKey();
    bool isSystemWide() const { return m_grabbed; }
    int id() const { return m_id; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void activated(int id);

private:
    unsigned m_keySym;
    int m_shortcutKey;
    unsigned m_keyCode = 0;
    bool m_grabbed = false;
    int m_id = 0;
    QObject *m_shortcut = nullptr;
};
