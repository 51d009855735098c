#pragma once
// SDL2 (the sound device and the picture window), opened at the first call (see loader.h).
#include <SDL.h>

#include <string>

#include "host/optional/loader.h"

#define HOST_SDL_FUNCTIONS(X) \
  X(SDL_SetHint) \
  X(SDL_GetError) \
  X(SDL_InitSubSystem) \
  X(SDL_QuitSubSystem) \
  X(SDL_WasInit) \
  X(SDL_Quit) \
  X(SDL_OpenAudioDevice) \
  X(SDL_CloseAudioDevice) \
  X(SDL_PauseAudioDevice) \
  X(SDL_LockAudioDevice) \
  X(SDL_UnlockAudioDevice) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_ShowWindow) \
  X(SDL_HideWindow) \
  X(SDL_SetWindowSize) \
  X(SDL_CreateRenderer) \
  X(SDL_DestroyRenderer) \
  X(SDL_GetRendererOutputSize) \
  X(SDL_SetRenderDrawColor) \
  X(SDL_RenderClear) \
  X(SDL_RenderCopy) \
  X(SDL_RenderPresent) \
  X(SDL_RenderReadPixels) \
  X(SDL_CreateTexture) \
  X(SDL_DestroyTexture) \
  X(SDL_UpdateTexture) \
  X(SDL_RegisterEvents) \
  X(SDL_PushEvent) \
  X(SDL_WaitEvent) \
  X(SDL_StartTextInput) \
  X(SDL_StopTextInput) \
  X(SDL_GetModState) \
  X(SDL_TLSCleanup)

namespace host::optional {

HOST_OPTIONAL_API(SdlApi, sdl_api, HOST_SDL_FUNCTIONS)

}  // namespace host::optional
