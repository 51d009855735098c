#include "viewer/viewer_state.h"

namespace viewer {

namespace {

thread_local ViewerState state;

}  // namespace

ViewerState& Viewer() { return state; }

}  // namespace viewer
