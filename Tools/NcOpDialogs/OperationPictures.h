#pragma once
// The pictures of the operation editors, drawn by the program: the picture beside every
// page of an operation sheet (204) and the icon of a panel's Recalculate button (205).
#include <QIcon>
#include <QImage>

namespace opdialogs {

inline constexpr int kOperationSplashPicture = 204, kRecalculateIcon = 205;

QImage OperationSplashPicture();
QIcon RecalculateIcon();

}  // namespace opdialogs
