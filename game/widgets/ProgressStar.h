#pragma once
// A progress-star count handed to a scene's progress bar: 0 ... 3, and it only rises.
using ProgressStar = int;
