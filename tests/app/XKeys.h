#pragma once
// Typing into the real program on an X server of the test's own, as a
// keyboard would: the keys go through the server's test extension to the
// window holding the input focus, so a key reaches the program only where a
// real keyboard's key would. The end-to-end tests of the program share it.
#include "platform/ini/IniFile.h"
#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

// The few calls of the X client library these tests make. The library is
// loaded when a test runs, so the test program does not depend on it.
class TXClient {
public:
    TXClient() = default;
    TXClient(const TXClient &) = delete;
    TXClient &operator=(const TXClient &) = delete;
    ~TXClient() {
        if (m_conn) m_disconnect(m_conn);
        if (m_lib) dlclose(m_lib);
    }

    // Empty when connected, else why not.
    std::string Connect(const QString &display) {
        m_lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!m_lib) return "libxcb.so.1 cannot be loaded";
        bool all = true;
        auto get = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(m_lib, name));
            all = all && fn;
        };
        get(m_connect, "xcb_connect");
        get(m_hasError, "xcb_connection_has_error");
        get(m_disconnect, "xcb_disconnect");
        get(m_flush, "xcb_flush");
        get(m_getSetup, "xcb_get_setup");
        get(m_roots, "xcb_setup_roots_iterator");
        get(m_queryExtension, "xcb_query_extension");
        get(m_queryExtensionReply, "xcb_query_extension_reply");
        get(m_sendRequest, "xcb_send_request");
        get(m_getInputFocus, "xcb_get_input_focus");
        get(m_getInputFocusReply, "xcb_get_input_focus_reply");
        get(m_getKeyboardMapping, "xcb_get_keyboard_mapping");
        get(m_getKeyboardMappingReply, "xcb_get_keyboard_mapping_reply");
        get(m_keysyms, "xcb_get_keyboard_mapping_keysyms");
        get(m_keysymsLength, "xcb_get_keyboard_mapping_keysyms_length");
        get(m_internAtom, "xcb_intern_atom");
        get(m_internAtomReply, "xcb_intern_atom_reply");
        get(m_getProperty, "xcb_get_property");
        get(m_getPropertyReply, "xcb_get_property_reply");
        get(m_propertyValue, "xcb_get_property_value");
        get(m_propertyLength, "xcb_get_property_value_length");
        if (!all) return "libxcb.so.1 lacks a call these tests need";
        m_conn = m_connect(display.toLocal8Bit().constData(), nullptr);
        if (!m_conn || m_hasError(m_conn)) return "cannot connect to display " + display.toStdString();
        xcb_query_extension_reply_t *xtest =
            m_queryExtensionReply(m_conn, m_queryExtension(m_conn, 5, "XTEST"), nullptr);
        const bool present = xtest && xtest->present;
        if (present) m_xtestOpcode = xtest->major_opcode;
        free(xtest);
        if (!present) return "the X server has no XTEST extension";
        const xcb_setup_t *setup = m_getSetup(m_conn);
        m_root = m_roots(setup).data->root;
        const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map =
            m_getKeyboardMappingReply(m_conn, m_getKeyboardMapping(m_conn, setup->min_keycode, count), nullptr);
        if (!map) return "no keyboard mapping";
        const xcb_keysym_t *syms = m_keysyms(map);
        const int per = map->keysyms_per_keycode, n = m_keysymsLength(map);
        // A key's own symbol first; what it gives with Shift ("*" on the 8
        // of the main keys) only where no key has the symbol unshifted.
        for (int column = 0; column < 2 && column < per; ++column)
            for (int i = 0; i + column < n; i += per)
                if (syms[i + column] && !m_keys.contains(syms[i + column]))
                    m_keys.insert(syms[i + column], {xcb_keycode_t(first + i / per), column == 1});
        free(map);
        xcb_intern_atom_reply_t *atom = m_internAtomReply(m_conn, m_internAtom(m_conn, 0, 12, "_NET_WM_NAME"), nullptr);
        if (atom) m_netWmName = atom->atom;
        free(atom);
        return {};
    }

    // The window holding the keyboard: 0 for none, 1 when it follows the pointer.
    xcb_window_t Focus() {
        xcb_get_input_focus_reply_t *r = m_getInputFocusReply(m_conn, m_getInputFocus(m_conn), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        free(r);
        return w;
    }
    QString Title(xcb_window_t window) {
        if (window <= 1) return {};
        for (xcb_atom_t name : {m_netWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            if (!name) continue;
            xcb_get_property_reply_t *r = m_getPropertyReply(
                m_conn, m_getProperty(m_conn, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
            QString title;
            if (r) title = QString::fromUtf8(static_cast<const char *>(m_propertyValue(r)), m_propertyLength(r));
            free(r);
            if (!title.isEmpty()) return title;
        }
        return {};
    }
    // Waits until a window that passes the test has the keyboard; 0 on time-out.
    xcb_window_t WaitForFocus(const std::function<bool(xcb_window_t, const QString &)> &wanted, int ms) {
        for (QDeadlineTimer deadline(ms); !deadline.hasExpired(); QThread::msleep(50)) {
            const xcb_window_t w = Focus();
            if (w > 1 && wanted(w, Title(w))) return w;
        }
        return 0;
    }
    QString FocusText() {
        const xcb_window_t w = Focus();
        if (w == 0 || w == m_root) return QStringLiteral("no window");
        if (w == 1) return QStringLiteral("the window under the pointer");
        return QStringLiteral("the window \"%1\"").arg(Title(w));
    }

    // Presses and releases the key of the keysym, as the keyboard would,
    // with Shift held when the symbol is the key's shifted one; then waits
    // gapMs, the time a person takes to the next key.
    bool Key(xcb_keysym_t sym, int gapMs = 30) { return Press(sym, false, gapMs); }
    // The key with Shift held (Shift+F10), as a function key a shop puts
    // there is pressed.
    bool ShiftKey(xcb_keysym_t sym, int gapMs = 30) { return Press(sym, true, gapMs); }
    // Types the text; "\r" is the Enter key. A gap of 0 types as fast as a
    // bar-code scanner that works as a keyboard.
    bool Type(const char *text, int gapMs = 30) {
        for (const char *c = text; *c; ++c)
            if (!Key(*c == '\r' ? kReturn : xcb_keysym_t(static_cast<unsigned char>(*c)), gapMs)) return false;
        return true;
    }

    static constexpr xcb_keysym_t kF1 = 0xffbe, kF2 = 0xffbf, kF3 = 0xffc0, kF4 = 0xffc1, kF5 = 0xffc2, kF6 = 0xffc3,
                                  kF7 = 0xffc4, kF8 = 0xffc5, kF9 = 0xffc6, kF10 = 0xffc7, kF11 = 0xffc8, kF12 = 0xffc9,
                                  kReturn = 0xff0d, kEscape = 0xff1b, kTab = 0xff09, kDown = 0xff54, kShift = 0xffe1;

private:
    struct TKey {
        xcb_keycode_t code = 0;
        bool shifted = false;
    };

    bool Press(xcb_keysym_t sym, bool withShift, int gapMs) {
        const TKey key = m_keys.value(sym);
        if (!key.code) return false;
        const xcb_keycode_t shift = m_keys.value(kShift).code;
        const bool shifted = key.shifted || withShift;
        if (shifted && !shift) return false;
        if (shifted) FakeKey(XCB_KEY_PRESS, shift);
        FakeKey(XCB_KEY_PRESS, key.code);
        FakeKey(XCB_KEY_RELEASE, key.code);
        if (shifted) FakeKey(XCB_KEY_RELEASE, shift);
        m_flush(m_conn);
        if (gapMs > 0) QThread::msleep(gapMs);
        return true;
    }

    void FakeKey(uint8_t type, xcb_keycode_t code) {
        // XTEST FakeInput: opcode, 2, length 9; type, detail, pad, time,
        // root, 8 pad, rootX, rootY, 7 pad, device id.
        uint8_t req[36] = {};
        req[0] = m_xtestOpcode;
        req[1] = 2;
        req[2] = 9;
        req[4] = type;
        req[5] = code;
        iovec parts[3];
        parts[2].iov_base = req;
        parts[2].iov_len = sizeof req;
        xcb_protocol_request_t request{1, nullptr, 0, 1};
        m_sendRequest(m_conn, XCB_REQUEST_RAW, parts + 2, &request);
    }

    void *m_lib = nullptr;
    xcb_connection_t *m_conn = nullptr;
    uint8_t m_xtestOpcode = 0;
    xcb_atom_t m_netWmName = 0;
    xcb_window_t m_root = 0;
    QHash<xcb_keysym_t, TKey> m_keys;
    decltype(&xcb_connect) m_connect = nullptr;
    decltype(&xcb_connection_has_error) m_hasError = nullptr;
    decltype(&xcb_disconnect) m_disconnect = nullptr;
    decltype(&xcb_flush) m_flush = nullptr;
    decltype(&xcb_get_setup) m_getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) m_roots = nullptr;
    decltype(&xcb_query_extension) m_queryExtension = nullptr;
    decltype(&xcb_query_extension_reply) m_queryExtensionReply = nullptr;
    decltype(&xcb_send_request) m_sendRequest = nullptr;
    decltype(&xcb_get_input_focus) m_getInputFocus = nullptr;
    decltype(&xcb_get_input_focus_reply) m_getInputFocusReply = nullptr;
    decltype(&xcb_get_keyboard_mapping) m_getKeyboardMapping = nullptr;
    decltype(&xcb_get_keyboard_mapping_reply) m_getKeyboardMappingReply = nullptr;
    decltype(&xcb_get_keyboard_mapping_keysyms) m_keysyms = nullptr;
    decltype(&xcb_get_keyboard_mapping_keysyms_length) m_keysymsLength = nullptr;
    decltype(&xcb_intern_atom) m_internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) m_internAtomReply = nullptr;
    decltype(&xcb_get_property) m_getProperty = nullptr;
    decltype(&xcb_get_property_reply) m_getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) m_propertyValue = nullptr;
    decltype(&xcb_get_property_value_length) m_propertyLength = nullptr;
};

// Stops the process at the end of the test, whatever happened: asked first,
// so the X server removes its lock and socket, then killed.
struct TStopAtEnd {
    QProcess &p;
    ~TStopAtEnd() {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (p.waitForFinished(5000)) return;
        p.kill();
        p.waitForFinished(10000);
    }
};

// Starts the X server (Xvfb) of a test, on a display number it picks itself,
// with no window manager, as a kiosk till runs. Gives the display (":n"), or
// an empty one with the reason in why.
inline QString StartXServer(QProcess &server, const QString &xvfb, std::string &why) {
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp", "-ac", "-noreset"});
    if (!server.waitForStarted(10000)) {
        why = "Xvfb did not start";
        return {};
    }
    QByteArray number;
    for (QDeadlineTimer deadline(20000); !number.contains('\n') && !deadline.hasExpired();)
        if (server.waitForReadyRead(200)) number += server.readAllStandardOutput();
    if (!number.contains('\n')) {
        why = "Xvfb gave no display number: " + server.readAllStandardError().toStdString();
        return {};
    }
    return QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

// An X server of its own (no window manager, a display number it picks
// itself) and a client that types into it. Start() gives an empty text when
// both stand, else why not; `skip` tells a machine without Xvfb or the X
// client library from a server that failed.
struct TXSession {
    QProcess server;
    TStopAtEnd stopServer{server};
    TXClient x;
    QString display;

    std::string Start(bool &skip) {
        skip = true;
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return "Xvfb is not installed (package xvfb)";
        std::string why;
        display = StartXServer(server, xvfb, why);
        skip = false;
        if (display.isEmpty()) return why;
        const std::string problem = x.Connect(display);
        skip = !problem.empty();
        return problem;
    }
};

// The tests that drive the program through an X server of their own: a
// suite class derives from it, and the test is skipped on a machine without
// Xvfb or the X client library.
class TXSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        bool skip = false;
        const std::string problem = xs.Start(skip);
        if (skip) GTEST_SKIP() << problem;
        ASSERT_TRUE(problem.empty()) << problem;
    }
    TXSession xs;
    TXClient &x = xs.x;
};

// Every day's tender log of the demo counter (store S01, counter C01), in
// date order: one file a day under the home's Log/TENDER/<store>/.
inline QString DemoTenderLog(const QString &home) {
    const QDir dir(QDir(home).filePath("Log/TENDER/S01"));
    QString text;
    for (const QString &name : dir.entryList({"C01_*.txt"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
    }
    return text;
}

// Polls until done or the time is up; the last answer of done.
inline bool WaitUntil(const std::function<bool()> &done, int ms) {
    for (QDeadlineTimer deadline(ms); !deadline.hasExpired(); QThread::msleep(50))
        if (done()) return true;
    return done();
}

// A demo home whose login form asks for the cashier's ID and password (no
// card), with its title, for the tests that type into the program.
inline QString MakeKeyboardLoginHome(const QString &home, const QString &title) {
    MakeTestHome(home);
    TIniFile kelv(QDir(home).filePath("Kelv.ini"));
    kelv.WriteString("FRONT POS SETTING", "LOGIN_SCREEN", "KB");
    kelv.WriteString("FRONT POS SETTING", "APPLICATION_TITLE", title);
    return home;
}

// The environment of a program shown on the given X display.
inline QProcessEnvironment XEnvironment(const QString &display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

// Logs in with the keyboard on the login form ("c01\r1111\r"): of a till just
// started, answering with Enter any question the start puts before the form
// (the counter's connection after a stop), or the one a switch of user puts
// over the main menu (menu given, and never answered). Gives the main menu's
// window; 0 with the reason in why.
inline xcb_window_t LogInByKeyboard(TXClient &x, const QString &menuTitle, const char *idAndPassword, std::string &why,
                                    xcb_window_t menu = 0) {
    auto isLogin = [](const QString &title) { return title.contains(QLatin1String("Security Login")); };
    xcb_window_t login = 0;
    for (QDeadlineTimer deadline(90000); !login && !deadline.hasExpired();) {
        login = x.WaitForFocus([&](xcb_window_t, const QString &title) { return isLogin(title); }, 3000);
        if (login) break;
        // Only a window of its own with a title asks; the login form that
        // comes up just after the wait must not get that Enter, or the
        // cashier's code lands in its message.
        const xcb_window_t asking = x.Focus();
        const QString title = x.Title(asking);
        if (asking > 1 && asking != menu && !title.isEmpty() && !isLogin(title)) x.Type("\r");
    }
    if (!login) {
        why = "no login form; the keyboard is at " + x.FocusText().toStdString();
        return 0;
    }
    x.Type(idAndPassword);
    const xcb_window_t shown = x.WaitForFocus(
        [&](xcb_window_t w, const QString &title) {
            return w != login && (menu ? w == menu : title.contains(menuTitle));
        },
        60000);
    if (!shown) why = "no main menu after the login; the keyboard is at " + x.FocusText().toStdString();
    return shown;
}

// F1 on the main menu: the sales screen's window, 0 with the reason in why.
inline xcb_window_t OpenSalesScreen(TXClient &x, xcb_window_t menu, std::string &why) {
    x.Key(TXClient::kF1);
    const xcb_window_t screen = x.WaitForFocus(
        [menu](xcb_window_t w, const QString &title) { return w != menu && title.contains("Point Of Sales"); }, 60000);
    if (!screen) why = "no sales screen; the keyboard is at " + x.FocusText().toStdString();
    return screen;
}
