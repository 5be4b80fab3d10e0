#pragma once

// Registers the compiled-in images of ":/Resources/". The images live in a static library, so
// every program that shows them calls this once (repeated calls do no harm).
void corvatexInitResources();
