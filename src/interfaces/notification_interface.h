#pragma once

#include <cstdint>
#include <string>

namespace game {

// What the achievement tracker asks of the toast service (the first node of the group
// "notification_manager"): one toast with an icon (an image path under the data folder), a title and a
// description (translation keys), a sentiment (-1, 0, 1, 2 achievement), a size (0 small, 1 large) and
// a time-out in seconds; and an icon loaded ahead of its toast.
class NotificationInterface {
public:
    virtual ~NotificationInterface() = default;
    virtual void show_achievement_notification(const std::string& icon, const std::string& title,
                                               const std::string& description, int64_t sentiment,
                                               int64_t size, double timeout) = 0;
    // Loads an icon ahead, so that a toast showing it later reads no file inside a frame.
    virtual void preload_icon(const std::string& icon) = 0;
};

} // namespace game
