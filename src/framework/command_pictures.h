#pragma once

#include <QIcon>

namespace redeem::framework {

// The pictures of the command bar, one per command.
enum class CommandPicture {
    New,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh,
    First,
    Prior,
    Next,
    Last,
    Search,
    Print,
    Approve,
    Close,
};

// The command's picture, drawn for the command bar's icon size at normal and
// double pixel density; the disabled look comes from the style.
QIcon commandPicture(CommandPicture picture);

// The size the command bar shows its pictures at.
inline constexpr int commandPictureSize = 22;

} // namespace redeem::framework
