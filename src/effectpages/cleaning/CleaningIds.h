// The control ids of the video cleaning dialog and its pages. An id may
// name different controls on different pages (1097, 1107, 1191): a control
// is always looked up in the page that made the change.
#pragma once

namespace cleaning {

// The dialog.
constexpr int kPreviewMonitor = 988;
constexpr int kPositionSlider = 584;
constexpr int kTabs = 1225;
constexpr int kTimeDisplay = 1121;
constexpr int kApplyToAll = 2490;
constexpr int kBypassAll = 1197;
constexpr int kPlay = 1128, kStop = 1127, kForward = 1129, kRewind = 1126, kHome = 1131;
constexpr int kCloseCross = 4283;
constexpr int kObjectName = 4806;
constexpr int kPreviewFrame = 4518;
constexpr int kFirstTabButton = 4845;

// Brightness and contrast.
constexpr int kBrightnessFader = 1374, kGammaFader = 1238, kContrastFader = 1376;
constexpr int kBrightnessList = 1091, kGammaList = 1239, kContrastList = 1092;
constexpr int kBrightnessCheck = 1122, kGammaCheck = 1241, kContrastCheck = 1123;
constexpr int kBrightnessEdit = 1104, kGammaEdit = 1240, kContrastEdit = 1105;
constexpr int kAutoContrast = 197, kResetBrightness = 399, kAutoExposure = 198, kAutoColor = 834;

// Colours.
constexpr int kSaturationFader = 1375, kRedFader = 1377, kGreenFader = 1378, kBlueFader = 1379;
constexpr int kSaturationList = 1093, kColorList = 1094;
constexpr int kSaturationCheck = 1096, kRedCheck = 1097, kGreenCheck = 1098, kBlueCheck = 1099;
constexpr int kSaturationEdit = 1106, kRedEdit = 1107, kGreenEdit = 1108, kBlueEdit = 1109;
constexpr int kAutoColors = 1188, kResetColors = 1187, kColorToneCheck = 1100, kRedEyeCheck = 1102;
constexpr int kWhiteBalanceCheck = 1101, kRedEyeRectangle = 1191, kWhiteBalancePipette = 1190;
constexpr int kColorWheel = 8991;

// Sharpness.
constexpr int kSharpnessFader = 1192, kThresholdFader = 1191, kSharpnessList = 1195;
constexpr int kSharpnessCheck = 1194, kThresholdCheck = 1097, kResetSharpness = 1196;
constexpr int kSharpnessEdit = 1193, kThresholdEdit = 1107;

// TV picture.
constexpr int kInterlaceCheck = 1242, kFlickerCheck = 1372, kAntiCroppingCheck = 1243;

// TV cropping: its safe area shown in the preview and rendered.
constexpr int kShowAreaCheck = 2185, kRenderCheck = 2182;

// TV cropping margins.
constexpr int kCropRightFader = 2197, kCropBottomFader = 2198;
constexpr int kCropBottomEdit = 2184, kCropRightEdit = 2183, kCropTopEdit = 2186, kCropLeftEdit = 2187;

} // namespace cleaning
