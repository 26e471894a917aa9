// The code-page-437 box-drawing characters of the screens and printouts.
// Names: the line weight is 2 (double) or 1 (single); "XOnY" is a crossing of
// an X-weight line over a Y-weight one; a tee is named by the side it stands
// on (a right tee closes a rule on the right).
#pragma once

namespace quorvel::box {

inline constexpr char kVertical2 = '\xBA';     // ║ 186
inline constexpr char kVertical1 = '\xB3';     // │ 179
inline constexpr char kHorizontal2 = '\xCD';   // ═ 205
inline constexpr char kHorizontal1 = '\xC4';   // ─ 196
inline constexpr char kCross2 = '\xCE';        // ╬ 206
inline constexpr char kCross2On1 = '\xD8';     // ╪ 216
inline constexpr char kRightTee2 = '\xB9';     // ╣ 185
inline constexpr char kCross1On2 = '\xD7';     // ╫ 215
inline constexpr char kCross1 = '\xC5';        // ┼ 197
inline constexpr char kRightTee1On2 = '\xB6';  // ╢ 182
inline constexpr char kUpTee2 = '\xCA';        // ╩ 202
inline constexpr char kUpTee2On1 = '\xCF';     // ╧ 207
inline constexpr char kBottomRight2 = '\xBC';  // ╝ 188
inline constexpr char kTopLeft2 = '\xC9';      // ╔ 201
inline constexpr char kTopRight2 = '\xBB';     // ╗ 187
inline constexpr char kBottomLeft2 = '\xC8';   // ╚ 200
inline constexpr char kDownTee2On1 = '\xD1';   // ╤ 209
inline constexpr char kLeftTee1On2 = '\xC7';   // ╟ 199

}  // namespace quorvel::box
