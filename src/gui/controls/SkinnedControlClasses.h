// Registers the skinned controls with the dialog designer, so that layout
// files make a CZQ_UniButton, CZQ_Static, CZQ_Fader, CZQ_ScrollBar,
// CZQ_Edit or any other skinned control where they name one (the platform's standard controls stand in
// until this has run). Called once at start-up; calling it again changes
// nothing.
#pragma once

void RegisterSkinnedControlClasses();
