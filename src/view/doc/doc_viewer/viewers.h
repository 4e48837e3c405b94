#pragma once
// Connects each built viewer screen to its document kind (home cards, command line, drops).
void registerViewers();
