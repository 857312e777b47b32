#pragma once

// Registers the application's compiled-in resources (strings, fonts, images); safe to call often.
void initResources();
