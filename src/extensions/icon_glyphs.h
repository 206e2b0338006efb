/*
 * Gives names to single characters of the bundled icon font, as compile-time constants without
 * state or set-up. The values lie in Unicode's private use area, U+E000 to U+F8FF, where the
 * standard assigns no meaning, so a number shows its picture only together with this font. Text
 * drawn with another font would show a missing or unrelated glyph for the same number.
 */
#pragma once

// The glyphs of the icon font (assets/fonts/MaterialSymbolsOutlined.ttf) that the application
// draws, by their names in the font; ui::IconGlyph draws them by code point. Where the font
// reaches one glyph by several code points or names, this takes the common one. A new icon is one
// line here, named as the font names it; tools/fonts/subset_icons.sh then puts its glyph into the
// bundled font, which holds only these.

namespace mensalo::icons {

// With inline, the sources that include this header share one definition of each constant;
// constexpr lets the values stand in constant expressions and switch labels.
inline constexpr char32_t kAccessibilityNew = 0xE92C;
// The values stay below U+10000, so each takes one UTF-16 unit or three UTF-8 bytes: 0xE145 is
// written EE 85 85.
inline constexpr char32_t kAdd = 0xE145;
inline constexpr char32_t kAddShoppingCart = 0xE854;
inline constexpr char32_t kAppRegistration = 0xEF40;
inline constexpr char32_t kArrowBack = 0xE5C4;
inline constexpr char32_t kArrowDropDown = 0xE5C5;
inline constexpr char32_t kArrowForward = 0xE5C8;
inline constexpr char32_t kBadge = 0xEA67;
inline constexpr char32_t kBalance = 0xEAF6;
inline constexpr char32_t kCalculate = 0xEA5F;
inline constexpr char32_t kCalendarMonth = 0xEBCC;
inline constexpr char32_t kCalendarToday = 0xE935;
inline constexpr char32_t kCall = 0xF0D4;
inline constexpr char32_t kCancel = 0xE888;
inline constexpr char32_t kChat = 0xE0C9;
inline constexpr char32_t kCheck = 0xE668;
// The list goes by name apart from this entry and the next. The order has no effect, since each
// constant carries its own number.
inline constexpr char32_t kChefHat = 0xF357;
inline constexpr char32_t kCheckCircle = 0xF0BE;
// This pair has neighbouring numbers, but the double arrows below are six apart (0xEAC3 and
// 0xEAC9). Take a counterpart from its own constant, not by adding one.
inline constexpr char32_t kChevronLeft = 0xE5CB;
inline constexpr char32_t kChevronRight = 0xE5CC;
inline constexpr char32_t kClose = 0xE5CD;
inline constexpr char32_t kContentCopy = 0xE14D;
inline constexpr char32_t kDateRange = 0xE916;
inline constexpr char32_t kDelete = 0xE872;
inline constexpr char32_t kDeleteOutline = 0xE92E;
inline constexpr char32_t kDescription = 0xE873;
inline constexpr char32_t kDownload = 0xF090;
// The highest value in the list, still inside the private use area that ends at 0xF8FF.
inline constexpr char32_t kError = 0xF8B6;
inline constexpr char32_t kEuro = 0xEA15;
inline constexpr char32_t kExpandLess = 0xE5CE;
inline constexpr char32_t kExpandMore = 0xE5CF;
inline constexpr char32_t kFeedback = 0xE87F;
inline constexpr char32_t kGavel = 0xE90E;
inline constexpr char32_t kGroup = 0xEA21;
inline constexpr char32_t kGroupAdd = 0xE7F0;
inline constexpr char32_t kHelp = 0xE8FD;
inline constexpr char32_t kHome = 0xE9B2;
inline constexpr char32_t kInfo = 0xE88E;
inline constexpr char32_t kKeyboardArrowDown = 0xE313;
inline constexpr char32_t kKeyboardDoubleArrowLeft = 0xEAC3;
inline constexpr char32_t kKeyboardDoubleArrowRight = 0xEAC9;
inline constexpr char32_t kLocationCity = 0xE7F1;
inline constexpr char32_t kLock = 0xE897;
inline constexpr char32_t kLockOutline = 0xE899;
inline constexpr char32_t kLockReset = 0xEADE;
inline constexpr char32_t kLogin = 0xEA77;
inline constexpr char32_t kLogout = 0xE9BA;
inline constexpr char32_t kMail = 0xE159;
inline constexpr char32_t kMarkChatRead = 0xF18B;
inline constexpr char32_t kMenu = 0xE5D2;
inline constexpr char32_t kMonitoring = 0xF190;
inline constexpr char32_t kNewspaper = 0xEB81;
inline constexpr char32_t kNoMeals = 0xF1D6;
inline constexpr char32_t kNoPhotography = 0xF1A8;
inline constexpr char32_t kNotifications = 0xE7F4;
inline constexpr char32_t kOpenInNew = 0xE89E;
inline constexpr char32_t kPassword = 0xF042;
inline constexpr char32_t kPayments = 0xEF63;
inline constexpr char32_t kPerson = 0xF0D3;
inline constexpr char32_t kPersonAdd = 0xEA4D;
inline constexpr char32_t kPrivacyTip = 0xF0DC;
inline constexpr char32_t kQrCodeScanner = 0xF206;
inline constexpr char32_t kQuestionMark = 0xEB8B;
inline constexpr char32_t kRadioButtonUnchecked = 0xE836;
inline constexpr char32_t kReceiptLong = 0xEF6E;
inline constexpr char32_t kRefresh = 0xE5D5;
inline constexpr char32_t kRemove = 0xE15B;
inline constexpr char32_t kRemoveShoppingCart = 0xE928;
inline constexpr char32_t kRestaurant = 0xE56C;
inline constexpr char32_t kSave = 0xE161;
inline constexpr char32_t kSchool = 0xE80C;
inline constexpr char32_t kSearch = 0xE8B6;
inline constexpr char32_t kSend = 0xE163;
inline constexpr char32_t kSettings = 0xE8B8;
// Related names do not mean related numbers: the three constants that start with this name are
// 0xE8CC, 0xEB88 and 0xF4F7.
inline constexpr char32_t kShoppingCart = 0xE8CC;
inline constexpr char32_t kShoppingCartCheckout = 0xEB88;
inline constexpr char32_t kShoppingCartOff = 0xF4F7;
inline constexpr char32_t kStar = 0xF09A;
inline constexpr char32_t kSupportAgent = 0xF0E2;
inline constexpr char32_t kTrendingDown = 0xE8E3;
inline constexpr char32_t kTrendingUp = 0xE8E5;
inline constexpr char32_t kVisibility = 0xE8F4;
inline constexpr char32_t kVisibilityOff = 0xE8F5;

}  // namespace mensalo::icons
