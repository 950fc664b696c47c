// The blind that closes over the page panel and opens on the new page, 75 frames each.
//
// Called by the button and menu steps around preparePage; both block until their last frame.
#pragma once

void closingTransition();
void openingTransition();
