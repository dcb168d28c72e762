#pragma once
// Everything of the async module in one include.

#include "platform/async/awaitables.h"
#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/async/task_rx.h"
#include "platform/types/time_span.h"
