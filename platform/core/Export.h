#pragma once

// The project builds with hidden visibility; what a shared layer offers to the
// others is marked with this.
#define EXPEDICAO_CORE_EXPORT __attribute__((visibility("default")))
