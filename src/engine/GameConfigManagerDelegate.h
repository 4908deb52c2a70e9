/*
 * Defines the callback interface through which an implementer hears of config reloads.
 */
#pragma once

class GameConfigManagerDelegate {
public:
    virtual ~GameConfigManagerDelegate() = default;
    virtual void onConfigReload() = 0;
};
