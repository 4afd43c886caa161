// The remote-control navigation on the recorder's bases: the graphics
// window the recorder window is made of and the scheduled-recordings list
// the programme guide is made of move the focus as a skinned dialog does.
#include "tests/support/RemoteNavigationCases.h"

#include "monitor/Graphics.h"
#include "tvrecorder/ExtRecCtrl.h"

namespace tev::test {
using RecorderBases = ::testing::Types<CGraphics, CExtRecCtrl>;
INSTANTIATE_TYPED_TEST_SUITE_P(Recorder, RemoteNavigation, RecorderBases);
} // namespace tev::test
