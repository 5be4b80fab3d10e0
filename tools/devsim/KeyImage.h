#pragma once

// Key images for the simulated programmer: a filled audit key as a keypad leaves it (header,
// date stamp, lock information, events, time changes), generated from a lock.

#include "LockContent.h"
#include "audit/DallasImage.h"

// The image a keypad writes after an audit of the lock, with at most maxEvents events.
DallasImageBytes filledKeyImage(const LockContent& lock, int maxEvents);
DallasImageBytes blankKeyImage();
