// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtDisplay.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace sylmor::platform::qt {
namespace {

// The value of a Qt option, which Qt accepts with one dash or two.
const char* OptionValue(int argc, char** argv, std::string_view name)
{
    // The last argument is not tried as a name, since no value could follow it. The first match
    // wins.
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        // For the name "platform", "-platform" matches, and so does "--platform" once a dash is
        // gone; "platform" and "-platforms" do not.
        if (arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name)
            return argv[i + 1];
    }
    return nullptr;
}

// The plugin names of a platform setting such as "wayland;xcb" or
// "offscreen:fontengine=freetype".
std::vector<std::string> PluginNames(std::string_view setting)
{
    // "wayland;xcb" gives both names in order, "offscreen:fontengine=freetype" gives "offscreen",
    // and empty entries are skipped.
    std::vector<std::string> names;
    while (!setting.empty()) {
        const auto end = setting.find(';');
        std::string_view entry = setting.substr(0, end);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty())
            names.emplace_back(entry);
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // not end.
        if (end == std::string_view::npos)
            break;
        setting.remove_prefix(end + 1);
    }
    return names;
}

bool CanReachX(const char* display)
{
    if (!display && !std::getenv("DISPLAY"))
        return false;
    // A full connection, so that a display refused for want of authority
    // counts as missing too.
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    // xcb_connect returns an object even on failure, so the error has to be asked for, and the
    // object released in either case.
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

bool CanReachWayland()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        return false;
    std::string path = name;
    // A relative name such as "wayland-0" lies in the runtime directory; an absolute path stands
    // by itself.
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing zero, which the copy below includes.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only a listening compositor accepts; a socket file left behind by a dead one fails here.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool HasUsableDisplay(int argc, char** argv)
{
    const char* setting = OptionValue(argc, argv, "platform");
    if (!setting)
        setting = std::getenv("QT_QPA_PLATFORM");
    bool x11 = true, wayland = true;  // Qt's own choice, when nothing is set
    if (setting && *setting) {
        // A setting replaces the default of trying both. With "wayland;xcb" either display is
        // enough, while a name of another kind answers yes at once, wherever it stands in the
        // list.
        x11 = wayland = false;
        for (const std::string& name : PluginNames(setting)) {
            if (name == "xcb")
                x11 = true;
            else if (name.starts_with("wayland"))
                wayland = true;
            else
                return true;
        }
    }
    return (x11 && CanReachX(OptionValue(argc, argv, "display"))) || (wayland && CanReachWayland());
}

}  // namespace sylmor::platform::qt
