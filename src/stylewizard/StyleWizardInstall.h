// The style wizard's entries in the tables of the layers below.
#pragma once

void InstallStyleWizardServices();
// Also frees the loaded styles.
void RemoveStyleWizardServices();
