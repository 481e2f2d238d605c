#pragma once

#include <QColor>

// The colours the common views share. Values are 32-bit ARGB.
namespace AppColors {

inline constexpr QRgb accent = 0xFFFF6600; // default buttons, icons, dialog titles, hover outlines
inline constexpr QRgb accentHover = 0xFFFF8533; // the main menu's items under the pointer
inline constexpr QRgb accentTint = 0xFFFFF3EB; // the chosen item of the header's menus
inline constexpr QRgb accentPale = 0xFFFFEFE4; // the disc behind the login picture

// Text and line icons, from the darkest.
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb textStrong = 0xFF212121; // headings and labels of the editor and its dialogs
inline constexpr QRgb text = 0xFF3D3D3D; // default text, captions, hairline outlines
inline constexpr QRgb iconInk = 0xFF424242; // the editor's line icons and their captions
inline constexpr QRgb textSoft = 0xFF555555; // review text, outlined cancel buttons, the login hint icon
inline constexpr QRgb inkDim = 0xFF616161; // the page's bin, dark captions of the project cards
inline constexpr QRgb outline =
    0xFF666666; // outlines of the header, the home tiles and the filter strip; labels beside them
inline constexpr QRgb greyButton =
    0xFF757575; // the editor's grey buttons, an element's bin, the colour picker's captions
inline constexpr QRgb textMuted = 0xFF797979; // secondary text of the editor: price, toolbar captions
inline constexpr QRgb guide = 0xFF797979; // alignment guides and the rules between panel sections
inline constexpr QRgb placeholder = 0xFF797979; // hints inside empty fields
inline constexpr QRgb crumbLink = 0xFF3A589B; // breadcrumb items that can be chosen
inline constexpr QRgb captionGrey = 0xFF8A8A8A; // captions of the cart and the photo upload
inline constexpr QRgb fieldFrame = 0xFF999999; // frames of the login fields, the polling screen's button
inline constexpr QRgb neutralButton = 0xFF9E9E9E; // grey of "OK"-only dialogs
inline constexpr QRgb iconMuted = 0xFF9E9E9E; // icons, badges and frames of things not chosen or not usable
inline constexpr QRgb iconFaint = 0xFFB0B0B0; // the icon of an empty photo box

// Borders and separators, from the darkest.
inline constexpr QRgb hairline = 0xFFBDBDBD; // photo tiles, choice panels, the promotions list; unlit stars
inline constexpr QRgb edge = 0xFFC8C8C8; // fields, swatches, tiles and cards
inline constexpr QRgb keyShadow = 0xFFCFCFCF; // the raised bottom edge of the compatible products' buttons
inline constexpr QRgb divider = 0xFFD0D0D0; // the page list's and the fashion options' separators, related cards
inline constexpr QRgb border = 0xFFD6D6D6; // order and promotion cards, the editor panels' separators, disabled buttons
inline constexpr QRgb tileBorder = 0xFFD9D9D9; // product tiles and the fashion options' frames
inline constexpr QRgb frame = 0xFFDDDDDD; // the login and account forms, project cards
inline constexpr QRgb lineLight = 0xFFE0E0E0; // home dividers, progress grooves, the colour picker's tabs
inline constexpr QRgb cartBorder = 0xFFE3E3E3; // the cart's rows

// Fills, from the darkest.
inline constexpr QRgb toastFill = 0xFF323232; // the short message at the bottom of the window
inline constexpr QRgb leftBarFill = 0xFF3A3A3A; // the editor's left bar
inline constexpr QRgb band = 0xFFE6E6E6; // caption bands, the crop screen's status strip, theme tiles
inline constexpr QRgb trackFill = 0xFFEDEDED; // the import progress groove, the free crop choice
inline constexpr QRgb shade = 0xFFEEEEEE; // light panels and plain grounds
inline constexpr QRgb cardFill = 0xFFEFEFEF; // the crop cards
inline constexpr QRgb barFill = 0xFFF0EFEF; // the header bar, the contact dialog, the editor's element buttons
inline constexpr QRgb panelFill = 0xFFF0F0F0; // the product sheet, empty photo boxes, the filters dialog
inline constexpr QRgb paneFill = 0xFFF2F2F2; // choice panels, page list items, tile grounds
inline constexpr QRgb sideFill = 0xFFF5F5F5; // the editor's side panels, the page overview's cells
inline constexpr QRgb cartGround = 0xFFF6F6F6; // the cart's ground
inline constexpr QRgb barLight = 0xFFFAFAFA; // the editor's header and toolbar
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb transparent = 0x00000000;
inline constexpr QRgb waitingFill = 0x4DC8C8C8; // 0xFFC8C8C8 at 30 % opacity
inline constexpr QRgb waitingOutline = 0xFFF0EFEF;

// Signal colours.
inline constexpr QRgb alertRed = 0xFFFF0000; // boxes that may be deleted, the bleed line, a missing picture
inline constexpr QRgb errorRed = 0xFFE53935; // error badges and the delete action
inline constexpr QRgb warningRed = 0xFFD32F2F; // the cart's warnings
inline constexpr QRgb okGreen = 0xFF2E7D32; // saved, done
inline constexpr QRgb guideGreen = 0xFF25D630; // the guide an element snaps to
inline constexpr QRgb safeLine = 0xFF54D199; // the line inside which the print is safe
inline constexpr QRgb handleGreen = 0xFF4CAF50; // the rotation handle
inline constexpr QRgb selectionBlue = 0xFF2196F3; // the frame of the chosen element
inline constexpr QRgb handleBlue = 0xFF448AFF; // the corner handles of the chosen element
inline constexpr QRgb cropBlue = 0xFF1E5AA8; // the crop tool's frame

// Translucent layers over pictures and screens.
inline constexpr QRgb dropShadow = 0x1E000000; // under a crop card's sheet
inline constexpr QRgb cardShadow = 0x28000000; // under the login card
inline constexpr QRgb softShadow = 0x80808080; // under the home screen's cards
inline constexpr QRgb scrim = 0x8A000000; // behind a modal dialog
inline constexpr QRgb cropOutside = 0x8C000000; // the part of the picture the crop leaves out
inline constexpr QRgb veil = 0x99000000; // over a crop card while it works
inline constexpr QRgb glazeFaint = 0x5AFFFFFF; // over a product tile's picture
inline constexpr QRgb cropGrid = 0x78FFFFFF; // the crop tool's grid
inline constexpr QRgb handleFill = 0x99FFFFFF; // inside the rotation handle
inline constexpr QRgb glaze = 0xB2FFFFFF; // the caption band of a project tile
inline constexpr QRgb glazeStrong = 0xC8FFFFFF; // buttons and badges over pictures
inline constexpr QRgb glazeBand = 0xCCFFFFFF; // the caption band of a store tile
inline constexpr QRgb binVeil = 0x80E0E0E0; // behind an element's bin
inline constexpr QRgb scrollHandle = 0x80666666; // the filter strip's scroll handle
inline constexpr QRgb unsavedDot = 0xCCFF0000; // the editor's "not saved" mark
inline constexpr QRgb photoErrorVeil = 0xCCD32F2F; // over a photo that could not be read

inline QColor color(QRgb argb)
{
    return QColor::fromRgba(argb);
}

// "rgba(r,g,b,a)" for style sheets.
QString css(const QColor &c);

// The same for a value of this file, its alpha kept (a QRgb turned into a
// QColor implicitly would come out opaque).
inline QString css(QRgb argb)
{
    return css(color(argb));
}
// Would otherwise take the QRgb overload and come out as a number.
QString css(Qt::GlobalColor) = delete;

} // namespace AppColors
