// Events are plain values: all behaviour lives inline in the header.
#include "framework/core/IMEvent.h"
