#pragma once
// The UMeng share client's answer to a share: a response code (200 for success) and a data record keyed
// by platform name.

#include "platform/core/Value.h"

inline constexpr int UMSResponseCodeSuccess = 200;
inline constexpr int UMSResponseCodeCancel = 510;
inline constexpr int UMSResponseCodeFaild = 5000;

struct UMSocialResponseEntity {
    int responseCode = UMSResponseCodeSuccess;
    ValueDictionary data;
};
