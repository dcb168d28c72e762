#pragma once
// Registers the core library's classes, field lists and start-up work, after those of the libraries
// it uses. Executables and test mains call their top library's before anything reads the type
// registry; a second call does nothing.

namespace Nimbrel::Common {

void RegisterCoreTypes();

}  // namespace Nimbrel::Common
