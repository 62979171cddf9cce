/*
 * Gives dialog templates, the controls inside them and a few non-command strings fixed int ids,
 * grouped by kind. Because they are plain ints and not an enum, nothing keeps two names apart, and
 * many share a value. A control number therefore only identifies a control together with the
 * dialog it sits in. The tray icon's 143 is also the number of its menu in menus.h, and
 * kReadingToolBar's 150 is the resource number menus.h gives reading mode's toolbar.
 */
#pragma once

// Numeric identifiers of dialogs, controls and strings. Windows find their controls by these numbers, never by a
// display text; commands have theirs in commands.h.
#include "commands.h"

namespace quillet::res {

// Dialog templates.
inline constexpr int kAboutDialog = 100;
// The dialog numbers are not in numeric order: 139, 135 and 141 appear after 155 and 158. Within
// this group each value is distinct, so a new dialog needs a number that none of the values from
// 100 to 171 here already uses.
inline constexpr int kTipDialog = 104;
inline constexpr int kDataBarDialog = 130;
inline constexpr int kSiteCaptureDialog = 155;
inline constexpr int kCardCaptureDialog = 158;
inline constexpr int kRestoreDialog = 162;
inline constexpr int kStartOptionsDialog = 139;
inline constexpr int kNameInputDialog = 135;
inline constexpr int kSiteInputDialog = 157;
inline constexpr int kCardViewerDialog = 147;
inline constexpr int kSearchDialog = 159;
inline constexpr int kReadingDialog = 146;
inline constexpr int kImportDialog = 141;
inline constexpr int kStatisticsDialog = 142;
inline constexpr int kOrderDialog = 140;
inline constexpr int kOrganizeDialog = 160;
inline constexpr int kFavoritesDialog = 161;
inline constexpr int kRecycleBinDialog = 170;
inline constexpr int kHistoryDialog = 171;

// Controls.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
// Unlike every other value here, -1 is not unique: any number of labels may carry it, so it can
// never be used to find one particular control.
inline constexpr int kIdStatic = -1;
// 1014 is reused by the data bar's hidden edit, the viewer's text, the reading search text and the
// favorites folder, each in its own dialog.
inline constexpr int kNameEdit = 1014;
inline constexpr int kNameGroup = 1017;
// The site input dialog's name, address and description share 1027, 1047 and 1046 with the capture
// window's name, second field and description further down.
inline constexpr int kSiteNameEdit = 1027;
inline constexpr int kSiteAddressEdit = 1047;
inline constexpr int kSiteDescriptionEdit = 1046;

// The tip dialog uses 1000 to 1004 with 1003 left out. Its 1002 is also the number of the data
// bar's tab control.
inline constexpr int kTipPanel = 1000;
inline constexpr int kTipShowAtStartUp = 1001;
inline constexpr int kTipNext = 1002;
inline constexpr int kTipText = 1004;
// The start options dialog keeps its four bar sides at 1018 to 1021 and its three start modes at
// 1034 to 1036.
inline constexpr int kOptionBarLeft = 1018;
inline constexpr int kOptionBarRight = 1019;
inline constexpr int kOptionBarTop = 1020;
inline constexpr int kOptionBarBottom = 1021;
inline constexpr int kOptionMaximize = 1029;
inline constexpr int kOptionEntryMode = 1034;
inline constexpr int kOptionReadingMode = 1035;
inline constexpr int kOptionHiddenMode = 1036;
inline constexpr int kDataBarTabs = 1002;
inline constexpr int kDataBarAlwaysOnTop = 1006;
inline constexpr int kDataBarCategories = 1008;
inline constexpr int kDataBarTree = 1009;
inline constexpr int kDataBarHiddenEdit = 1014;
inline constexpr int kDataBarId = 59424;
inline constexpr int kCaptureName = 1027;
inline constexpr int kCaptureRestore = 1028;
inline constexpr int kCaptureDescription = 1046;
inline constexpr int kCaptureSecond = 1047;  // the card's content, or the site's address
inline constexpr int kCaptureNameFrame = 1048;
inline constexpr int kCaptureSecondFrame = 1049;
inline constexpr int kCaptureDescriptionFrame = 1050;
inline constexpr int kCaptureCategoryFrame = 1051;
inline constexpr int kCaptureCategories = 1052;
inline constexpr int kCaptureShrink = 1069;
inline constexpr int kCaptureHideMain = 1070;
// The about dialog's picture and version reuse 1050 and 1051, the same numbers as the capture
// window's description frame and category frame.
inline constexpr int kAboutPicture = 1050;
inline constexpr int kAboutVersion = 1051;
inline constexpr int kViewerText = 1014;
inline constexpr int kViewerCopy = 1042;
inline constexpr int kViewerAction = 1043;  // select all, or visit the site
inline constexpr int kViewerShrink = 1044;
// The three search scopes share 1018 to 1020 with the start options' bar sides, and 1018 and 1019
// also with the organize tool's skip and overwrite choices.
inline constexpr int kSearchByName = 1018;
inline constexpr int kSearchByContent = 1019;
inline constexpr int kSearchByBoth = 1020;
inline constexpr int kSearchCancel = 1028;
// The four library controls are not consecutive: the first is 1029, and the other three are 1056
// to 1058.
inline constexpr int kSearchLibrary0 = 1029;
inline constexpr int kSearchLibrary1 = 1056;
inline constexpr int kSearchLibrary2 = 1057;
inline constexpr int kSearchLibrary3 = 1058;
inline constexpr int kSearchStatus = 1053;
inline constexpr int kSearchFoundCount = 1054;
inline constexpr int kSearchProgressGroup = 1055;
inline constexpr int kImportGroup = 1031;
inline constexpr int kImportFile = 1027;
inline constexpr int kImportBrowse = 1028;
inline constexpr int kImportOverwrite = 1029;
inline constexpr int kImportStart = 1030;
inline constexpr int kImportExit = 1062;
// 1022 is the list or log control in four dialogs: import, statistics, order and favorites.
inline constexpr int kImportLog = 1022;
inline constexpr int kStatisticsList = 1022;
inline constexpr int kOrderList = 1022;
inline constexpr int kOrderUp = 1023;
inline constexpr int kOrderDown = 1024;
inline constexpr int kOrderTop = 1025;
inline constexpr int kOrderBottom = 1026;
inline constexpr int kStatisticsOrderCards = 1033;
// The recycle bin and history dialogs use 1100 to 1104 and 1110 to 1115, ranges that no other
// control here reaches.
inline constexpr int kRecycleBinItems = 1100;
inline constexpr int kRecycleBinPreview = 1101;
inline constexpr int kRecycleBinRestore = 1102;
inline constexpr int kRecycleBinEmpty = 1103;
inline constexpr int kRecycleBinHistory = 1104;
inline constexpr int kHistoryVersions = 1110;
inline constexpr int kHistoryText = 1111;
inline constexpr int kHistoryCompareLabel = 1112;
inline constexpr int kHistoryCompare = 1113;
inline constexpr int kHistoryLimits = 1114;
inline constexpr int kHistoryRestore = 1115;
inline constexpr int kFavoritesFolder = 1014;
inline constexpr int kFavoritesChange = 1028;
inline constexpr int kFavoritesDefault = 1029;
inline constexpr int kFavoritesLog = 1022;
inline constexpr int kFavoritesExit = 1068;
inline constexpr int kFavoritesOverwrite = 1006;
inline constexpr int kOrganizeTabs = 1059;
inline constexpr int kOrganizeCategories = 1052;
inline constexpr int kOrganizeSource = 1065;
inline constexpr int kOrganizeCopy = 1066;
inline constexpr int kOrganizeCut = 1067;
inline constexpr int kOrganizeSourceAll = 1029;
inline constexpr int kOrganizeSourceInvert = 1031;
inline constexpr int kOrganizePaste = 1062;
inline constexpr int kOrganizeClipboardAll = 1063;
inline constexpr int kOrganizeClipboardInvert = 1032;
inline constexpr int kOrganizeClear = 1064;
inline constexpr int kOrganizeSkip = 1018;
inline constexpr int kOrganizeOverwrite = 1019;
inline constexpr int kOrganizeClipboard = 1060;
// The reading window reuses the data bar's numbers for its category list (1008) and its tree
// (1009).
inline constexpr int kReadingTabs = 1037;
inline constexpr int kReadingCategories = 1008;
inline constexpr int kReadingSearchText = 1014;
inline constexpr int kReadingSearchButton = 1045;
inline constexpr int kReadingTree = 1009;
inline constexpr int kReadingToolBar = 150;

// The tray icon; also the number of its menu.
inline constexpr int kTrayIconId = 143;

// Strings that are not command texts.
inline constexpr int kStrDidYouKnow = 107;
// LoadString in string_table.cpp looks up these three string ids, together with the unnumbered one
// above them.
inline constexpr int kStrNoTipsFile = 108;
inline constexpr int kStrTipsFileTrouble = 109;

}  // namespace quillet::res
