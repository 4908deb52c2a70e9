/*
 * Numbers the games of the set and ties each number to an English and a Chinese name. A type is
 * also the index of its row in the names table, so constants, rows and count have to change
 * together. A type from elsewhere should pass isGameSetGameType before it is used as an index.
 */
#pragma once
// A game of the set, 0 to 36. The type keys the game's names, its scene, its best score and its
// leaderboard.
#include <array>
#include <cstdint>

using GameSetGameType = std::int64_t;

// GameSetConfig has its own kGameTypeCount with the same value, from which it builds the
// candidates; a new game has to raise both.
inline constexpr GameSetGameType kGameSetGameTypeCount = 37;
// These values are also written to user defaults in the "selectedGames" list, so renumbering a
// game would make a stored set point to other games.
inline constexpr GameSetGameType kGameSetGameTypeAABB = 0;
inline constexpr GameSetGameType kGameSetGameTypeRadorEdidaz = 1;
// Plus in a constant's name is written as "+" in the table's English name.
inline constexpr GameSetGameType kGameSetGameTypeRadorEdidazPlus = 2;
inline constexpr GameSetGameType kGameSetGameTypeVovAzar = 3;
inline constexpr GameSetGameType kGameSetGameTypeVovAzarPlus = 4;
inline constexpr GameSetGameType kGameSetGameTypeVovAzarDark = 5;
inline constexpr GameSetGameType kGameSetGameTypeVovAzarDarkPlus = 6;
inline constexpr GameSetGameType kGameSetGameTypeZaruVere = 7;
inline constexpr GameSetGameType kGameSetGameTypeRodorEreza = 8;
inline constexpr GameSetGameType kGameSetGameTypeRodorErezaPlus = 9;
inline constexpr GameSetGameType kGameSetGameTypeZododozuvEdo = 10;
inline constexpr GameSetGameType kGameSetGameTypeDizedeVazore6 = 11;
inline constexpr GameSetGameType kGameSetGameTypeDizedeVazore7 = 12;
inline constexpr GameSetGameType kGameSetGameTypeDizedeVazore8 = 13;
inline constexpr GameSetGameType kGameSetGameTypeDaroriraRava = 14;
inline constexpr GameSetGameType kGameSetGameTypeZadeDaduvAdar = 15;
inline constexpr GameSetGameType kGameSetGameTypeRuvevoDavar = 16;
inline constexpr GameSetGameType kGameSetGameTypeRavavuRev = 17;
inline constexpr GameSetGameType kGameSetGameTypeDovodeDove = 18;
inline constexpr GameSetGameType kGameSetGameTypeDozerOduz = 19;
inline constexpr GameSetGameType kGameSetGameTypeZavizOzezor = 20;
inline constexpr GameSetGameType kGameSetGameTypeZavizOzezorPlus = 21;
inline constexpr GameSetGameType kGameSetGameTypeVezuzAdor = 22;
inline constexpr GameSetGameType kGameSetGameTypeRarodUver = 23;
inline constexpr GameSetGameType kGameSetGameTypeRovuzuRava = 24;
inline constexpr GameSetGameType kGameSetGameTypeDareDizu = 25;
inline constexpr GameSetGameType kGameSetGameTypeRuvoviReza = 26;
inline constexpr GameSetGameType kGameSetGameTypeDiviZodi = 27;
inline constexpr GameSetGameType kGameSetGameTypeDiviZodiPlus = 28;
// The English name in the table is "DozAvos", so a key built from the constant's spelling would
// not match.
inline constexpr GameSetGameType kGameSetGameTypeDozAvo = 29;
inline constexpr GameSetGameType kGameSetGameTypeRidodOdiva = 30;
inline constexpr GameSetGameType kGameSetGameTypeZovorIvi = 31;
inline constexpr GameSetGameType kGameSetGameTypeRuvuvIvid = 32;
// Here too the table differs: its English name is "PingPong".
inline constexpr GameSetGameType kGameSetGameTypeSprinkleOfPong = 33;
inline constexpr GameSetGameType kGameSetGameTypeZivarOz = 34;
// The last two constants stand in reverse order, but their values decide: row 35 is ZURE and row
// 36 is UU.
inline constexpr GameSetGameType kGameSetGameTypeUU = 36;
inline constexpr GameSetGameType kGameSetGameTypeZURE = 35;

// Both pointers refer to string literals, which live as long as the program, so they can be kept
// without a copy.
struct GameSetGameNames {
    // The game's identity outside the program: its best-score key and, with a prefix, its leaderboard.
    const char* english;
    // Not part of any key, so its wording can change without losing a stored score.
    const char* chinese;
};

// The rows follow the types' values from 0 on. A row too many does not compile, but a missing one
// does: the rows after it move up by one and the last entry is left with null pointers.
inline constexpr std::array<GameSetGameNames, kGameSetGameTypeCount> kGameSetGameNamesTable{{
    {"AABB", "见缝插针"},
    {"RadorEdidaz", "无尽时钟"},
    {"RadorEdidaz+", "无尽时钟+"},
    {"VovAzar", "天天向上"},
    {"VovAzar+", "天天向上+"},
    {"VovAzarDark", "天天向上黑暗版"},
    {"VovAzarDark+", "天天向上黑暗版+"},
    {"ZaruVere", "躲避球"},
    {"RodorEreza", "颜色转盘"},
    {"RodorEreza+", "颜色转盘+"},
    {"ZododozuvEdo", "凤梨笔儿"},
    {"DizedeVazore6", "疯狂六边形"},
    {"DizedeVazore7", "疯狂七边形"},
    {"DizedeVazore8", "疯狂八边形"},
    {"DaroriraRava", "智力测试"},
    {"ZadeDaduvAdar", "左蹦右跳"},
    {"RuvevoDavar", "疯狂伐木工"},
    {"RavavuRev", "盒子跳跳"},
    {"DovodeDove", "圈圈快跑"},
    {"DozerOduz", "天天酷跑"},
    {"ZavizOzezor", "颜色块儿"},
    {"ZavizOzezor+", "颜色块儿+"},
    {"VezuzAdor", "非我族类必诛"},
    {"RarodUver", "棍子英雄"},
    {"RovuzuRava", "过马路"},
    {"DareDizu", "一千块一夜"},
    {"RuvoviReza", "球球向前冲"},
    {"DiviZodi", "地域深渊"},
    {"DiviZodi+", "地域深渊+"},
    {"DozAvos", "双车"},
    {"RidodOdiva", "疯狂箭头"},
    {"ZovorIvi", "旋转的轨道"},
    {"RuvuvIvid", "圣诞老人"},
    {"PingPong", "创意乒乓球"},
    {"ZivarOz", "平衡大师"},
    {"ZURE", "插水果"},
    {"UU", "四面埋伏"},
}};

// Whether the type names a game of the table (negative types are not).
constexpr bool isGameSetGameType(GameSetGameType type) {
    // The casts do both range checks at once: -1 turns into the largest 64-bit value and fails, 36
    // passes and 37 fails.
    return static_cast<std::uint64_t>(type) < static_cast<std::uint64_t>(kGameSetGameTypeCount);
}
