#pragma once
// Posted on the main queue when a task of any HTTP client starts and when it has ended (the task as the
// object), so that the status bar's activity indicator can show while transfers are in flight.

inline constexpr const char* kHTTPTaskDidResumeNotification = "HTTPTaskDidResumeNotification";
inline constexpr const char* kHTTPTaskDidCompleteNotification = "HTTPTaskDidCompleteNotification";
