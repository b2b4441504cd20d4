#include "platform/os/top_level_window.h"

#include <QByteArray>
#include <QList>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace redeem::os {
namespace {

// Replies of xcb are allocated with malloc and freed by their receiver.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPointer<Reply> owned(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The whole value of a window's property, empty when it has none.
QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    if (name == XCB_ATOM_NONE)
        return {};
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1u << 20), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The managed top-level windows as the window manager lists them; where no
// manager keeps that list, the children of the root window are the
// top-level windows.
QList<xcb_window_t> topLevelWindows(xcb_connection_t *connection, xcb_window_t root)
{
    QList<xcb_window_t> windows;
    const QByteArray managed =
        property(connection, root, atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_window_t)) <= managed.size(); at += sizeof(xcb_window_t))
        windows.append(*reinterpret_cast<const xcb_window_t *>(managed.constData() + at));
    const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            windows.append(children[i]);
    }
    return windows;
}

bool titled(xcb_connection_t *connection, xcb_window_t window, const QByteArray &utf8Title,
            xcb_atom_t netName, xcb_atom_t utf8String)
{
    const QByteArray netTitle = property(connection, window, netName, utf8String);
    if (!netTitle.isEmpty())
        return netTitle == utf8Title;
    // The older title may be of any text type; its Latin-1 reading serves
    // the titles searched for, which are plain ASCII.
    return QString::fromLatin1(property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY)) ==
           QString::fromUtf8(utf8Title);
}

} // namespace

bool topLevelWindowExists(const QString &title)
{
    if (qgetenv("DISPLAY").isEmpty())
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closer(connection, &xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return false;
    const QByteArray utf8Title = title.toUtf8();
    const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8String = atom(connection, "UTF8_STRING");
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen))
        for (const xcb_window_t window : topLevelWindows(connection, screen.data->root))
            if (titled(connection, window, utf8Title, netName, utf8String))
                return true;
    return false;
}

} // namespace redeem::os
