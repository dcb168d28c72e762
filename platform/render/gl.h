#pragma once
// The one place that pulls in the GLES 3 API, so every renderer file sees the same headers.
#include <GLES3/gl3.h>
