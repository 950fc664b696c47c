// The one ScrollState of the page view.
#include "viewer/scroll_state.h"

ScrollState scrollState;
