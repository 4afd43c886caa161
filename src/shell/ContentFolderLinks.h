// Links in the user's data folder to the special folders of the content
// folder (those whose name begins with '_'), so that the user finds them
// beside their own data.
#pragma once

// For every such folder, creates "<name>.LNK" in the user data folder, or
// points an existing one that leads elsewhere back at it. Nothing when the
// user data folder does not exist.
void LinkContentFoldersIntoUserFolder();
