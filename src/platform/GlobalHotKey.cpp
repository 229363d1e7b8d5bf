/*
 * Makes one key work system-wide on X11 by grabbing it on the root window under each Caps Lock and
 * Num Lock combination, and catches its presses in a native event filter. When there is no X11
 * connection, no keycode for the keysym, or any grab fails, it falls back to an application-wide
 * QShortcut on the given window. Either path emits activated with the id taken at registration,
 * and unregisterKey undoes whichever path is active.
 */
#include "GlobalHotKey.h"

#include <QGuiApplication>
#include <QShortcut>


#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

xcb_connection_t *x11Connection()
{
    // Null without an application or when the platform is not X11, which sends registerKey to the
    // fallback.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Root of the first screen, or 0 when the setup lists none.
    return it.rem ? it.data->root : 0;
}

// The key must work whatever Caps Lock and Num Lock say.
const uint16_t LockCombinations[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Incremented on every registration and never reused, so each registration gets a distinct id.
int g_nextId = 1;

} // namespace

GlobalHotKey::GlobalHotKey(unsigned keySym, int shortcutKey, QObject *parent)
    : QObject(parent)
    , m_keySym(keySym)
    , m_shortcutKey(shortcutKey)
{
}

GlobalHotKey::~GlobalHotKey()
{
    unregisterKey();
}

bool GlobalHotKey::registerKey(QObject *fallbackWindow)
{
    // Re-registering first drops the earlier grab or shortcut.
    unregisterKey();
    m_id = g_nextId++;
    xcb_connection_t *c = x11Connection();
    if (c) {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
        // Only the first keycode that produces the keysym is grabbed.
        xcb_keycode_t *codes = symbols ? xcb_key_symbols_get_keycode(symbols, m_keySym) : nullptr;
        if (codes && codes[0] != XCB_NO_SYMBOL) {
            m_keyCode = codes[0];
            const xcb_window_t root = rootWindow(c);
            bool ok = true;
            for (uint16_t mods : LockCombinations) {
                // Each grab is checked synchronously, and one failing combination leaves m_grabbed
                // false, which selects the fallback.
                xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, mods, xcb_keycode_t(m_keyCode),
                                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                if (xcb_generic_error_t *err = xcb_request_check(c, cookie)) {
                    free(err);
                    ok = false;
                }
            }
            m_grabbed = ok;
            if (ok)
                qApp->installNativeEventFilter(this);
        }
        free(codes);
        if (symbols)
            xcb_key_symbols_free(symbols);
    }
    if (!m_grabbed && fallbackWindow) {
        // Parented to fallbackWindow; ApplicationShortcut fires while any window of the
        // application is active.
        auto *shortcut = new QShortcut(QKeySequence(m_shortcutKey), fallbackWindow);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { emit activated(m_id); });
        m_shortcut = shortcut;
    }
    // False only when neither the grab nor the fallback is in place.
    return m_grabbed || m_shortcut;
}

void GlobalHotKey::unregisterKey()
{
    if (m_grabbed) {
        if (xcb_connection_t *c = x11Connection()) {
            const xcb_window_t root = rootWindow(c);
            for (uint16_t mods : LockCombinations)
                xcb_ungrab_key(c, xcb_keycode_t(m_keyCode), root, mods);
            xcb_flush(c);
        }
        qApp->removeNativeEventFilter(this);
        m_grabbed = false;
    }
    delete m_shortcut;
    m_shortcut = nullptr;
}

bool GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_grabbed || eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The high bit marks events sent by another client; masking it lets those presses count too.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    // Modifiers are not checked, because the grab already limits them to the lock combinations.
    if (key->detail != m_keyCode)
        return false;
    emit activated(m_id);
    // Returning true stops Qt from handling the press any further.
    return true;
}
