/*
 * Puts one 100 by 100 window on an X display through a connection of its own, titles it through
 * the property the caller picks, and keeps it there as long as the object lives. The constructor
 * connects, creates, titles and maps the window, then waits for the server to catch up. The
 * connection is the only thing kept, since the window goes with it; it stays null when the display
 * cannot be reached.
 */
#include "support/titled_x_window.h"

#include <QByteArray>

#include <cstdlib>
#include <xcb/xcb.h>

namespace redeem::test {
namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // Passing 0 for only_if_exists makes the server create the atom when it does not know the name
    // yet.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

} // namespace

TitledXWindow::TitledXWindow(const QString &display, const QString &title, Naming naming)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even when it fails, and that object still has to be
        // released.
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const QByteArray utf8 = title.toUtf8();
    if (naming == Naming::NetWmName)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_NAME"),
                            atom(connection, "UTF8_STRING"), 8, uint32_t(utf8.size()), utf8.constData());
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(utf8.size()), utf8.constData());
    xcb_map_window(connection, window);
    // Round trip: the window and its title are there before anyone looks.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

TitledXWindow::~TitledXWindow()
{
    // Closing the connection destroys the client's windows.
    if (connection_)
        xcb_disconnect(connection_);
}

} // namespace redeem::test
