// Fill a data-sorted combo box with the offered values of one export setting
// (plus the current value when it is not among them), select the current
// value, and read the chosen one back. A filler that fails leaves the box
// disabled and empty; it never shows a message.
#pragma once

#include <cstdint>

class CZQ_DataSortedComboBox;

bool FillExportResolutionCombo(CZQ_DataSortedComboBox* box, int32_t width, int32_t height);
bool FillExportFrameRateCombo(CZQ_DataSortedComboBox* box, double rate);
bool FillExportAspectRatioCombo(CZQ_DataSortedComboBox* box, double ratio);
// Fails for a code that is not one of the interlace modes.
bool FillExportInterlaceCombo(CZQ_DataSortedComboBox* box, int32_t code);
bool FillExportSampleRateCombo(CZQ_DataSortedComboBox* box, int32_t rate);

// False for a null box or no selection.
bool GetExportResolutionSelection(const CZQ_DataSortedComboBox* box, int32_t& width, int32_t& height);
bool GetExportFrameRateSelection(const CZQ_DataSortedComboBox* box, double& rate);
// Interlace and stream-kind boxes.
bool GetExportComboSelection(const CZQ_DataSortedComboBox* box, int32_t& code);
bool GetExportSampleRateSelection(const CZQ_DataSortedComboBox* box, int32_t& rate);
