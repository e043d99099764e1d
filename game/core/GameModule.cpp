// Game components register themselves; this file keeps the library non-empty until they do.
