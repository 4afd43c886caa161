// The edit tab's disc image onto a real optical drive: the installation
// names the drive ("DiscMaker", "BurnDevice", such as /dev/sr0); without one
// the image beside the disc project is the burn's result.
#pragma once

#include <string>

enum class DriveBurn {
    NoDrive,  // no drive named: the image is all
    Written,  // the image is on the disc in the drive
    Unusable, // the drive named is no block device this user may write
    Failed,   // the drive refused the image
};

// The drive the installation names, empty for none.
std::string ChosenBurnDrive();
// A block device this user may write.
bool IsUsableBurnDrive(const std::string& device);
// The image onto the chosen drive, told to the user when it went wrong.
DriveBurn BurnImageToDrive(const std::string& image);
