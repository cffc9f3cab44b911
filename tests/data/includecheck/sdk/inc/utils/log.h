#pragma once
// The SDK log.
