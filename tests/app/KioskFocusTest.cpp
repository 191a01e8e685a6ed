// The real program on an X server without a window manager, as a kiosk till
// runs it: nobody but the program hands its windows the keyboard. The keys
// are typed through the server's test extension, so they go where a real
// keyboard's keys would go: to the window holding the input focus.
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace {

// The few calls of the X client library this test makes. The library is
// loaded when the test runs, so the test program does not depend on it.
class TXClient {
public:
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
        if (!all) return "libxcb.so.1 lacks a call this test needs";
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
        for (int i = 0; per > 0 && i < n; i += per)
            if (!m_keycodes.contains(syms[i])) m_keycodes.insert(syms[i], xcb_keycode_t(first + i / per));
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
            xcb_get_property_reply_t *r =
                m_getPropertyReply(m_conn, m_getProperty(m_conn, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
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

    // Presses and releases the key of the keysym, as the keyboard would.
    bool Key(xcb_keysym_t sym) {
        const auto code = m_keycodes.value(sym, 0);
        if (!code) return false;
        FakeKey(XCB_KEY_PRESS, code);
        FakeKey(XCB_KEY_RELEASE, code);
        m_flush(m_conn);
        QThread::msleep(30);
        return true;
    }
    bool Type(const char *text) {
        for (const char *c = text; *c; ++c)
            if (!Key(*c == '\r' ? 0xff0d : xcb_keysym_t(static_cast<unsigned char>(*c)))) return false;
        return true;
    }

private:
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
    QHash<xcb_keysym_t, xcb_keycode_t> m_keycodes;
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

constexpr xcb_keysym_t kF2 = 0xffbf, kF10 = 0xffc7, kReturn = 0xff0d;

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

} // namespace

TEST(KioskFocus, FunctionKeysWorkRightAfterTheLoginAndAfterAMessage) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";

    // An X server of its own, on a display number it picks itself, with no
    // window manager.
    QProcess server;
    TStopAtEnd stopServer{server};
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp", "-ac", "-noreset"});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray number;
    for (QDeadlineTimer deadline(20000); !number.contains('\n') && !deadline.hasExpired();)
        if (server.waitForReadyRead(200)) number += server.readAllStandardOutput();
    ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display number: " << server.readAllStandardError().toStdString();
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    TXClient x;
    const std::string problem = x.Connect(display);
    if (!problem.empty()) GTEST_SKIP() << problem;

    TempDir dir;
    const QString home = dir.File("home");
    MakeTestHome(home);
    {
        TIniFile kelv(QDir(home).filePath("Kelv.ini"));
        kelv.WriteString("FRONT POS SETTING", "LOGIN_SCREEN", "KB"); // cashier ID and password, no card
        kelv.WriteString("FRONT POS SETTING", "APPLICATION_TITLE", "Kiosk Test Till");
    }

    QProcess till;
    TStopAtEnd stopTill{till};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    till.setProcessEnvironment(env);
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    till.start(QStringLiteral(GAVO_POS_BINARY), {"--home", home});
    ASSERT_TRUE(till.waitForStarted(10000));

    const xcb_window_t login =
        x.WaitForFocus([](xcb_window_t, const QString &title) { return title.contains("Security Login"); }, 90000);
    ASSERT_NE(login, 0u) << "the login form never held the keyboard; it went to " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Type("c01\r1111\r"));

    const xcb_window_t menu = x.WaitForFocus(
        [login](xcb_window_t w, const QString &title) { return w != login && title.contains("Kiosk Test Till"); },
        60000);
    ASSERT_NE(menu, 0u) << "after the login the keyboard went to " << x.FocusText().toStdString();

    // F2 right away: the reporting program is not set up, which a message says.
    ASSERT_TRUE(x.Key(kF2));
    const xcb_window_t box = x.WaitForFocus([menu](xcb_window_t w, const QString &) { return w != menu; }, 20000);
    ASSERT_NE(box, 0u) << "F2 did nothing; the keyboard is at " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(kReturn)); // closes the message

    ASSERT_EQ(x.WaitForFocus([menu](xcb_window_t w, const QString &) { return w == menu; }, 20000), menu)
        << "after the message the keyboard went to " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(kF10)); // System Quit: the till closes in order
    ASSERT_TRUE(till.waitForFinished(60000)) << "F10 did not close the till";
    EXPECT_EQ(till.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(till.exitCode(), 0);
    EXPECT_EQ(TIniFile(QDir(home).filePath("Kelv.ini")).ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""),
              "0");
}
