#pragma once

// What the Oracle stand-in libraries offer to the other layers.
#define EXPEDICAO_ORACLE_EXPORT __attribute__((visibility("default")))
