#pragma once
// Everything of the reactive streams in one include.

#include "platform/rx/disposable.h"
#include "platform/rx/observable.h"
#include "platform/rx/observables.h"
#include "platform/rx/reactive_collection.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"
#include "platform/rx/subject.h"
