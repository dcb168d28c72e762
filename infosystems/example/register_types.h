#pragma once
// Registers the info-system samples' classes, field lists and start-up work, after those of the
// libraries it uses. Executables and test mains call their top library's before anything reads the
// type registry; a second call does nothing.

namespace Nimbrel::Common::InfoSystems::Example {

void RegisterInfoSystemExampleTypes();

}  // namespace Nimbrel::Common::InfoSystems::Example
