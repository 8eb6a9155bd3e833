/*
 * Defines the macro that keeps marked functions visible outside their library.
 */
#pragma once

#define EXPEDICAO_DB_EXPORT __attribute__((visibility("default")))
