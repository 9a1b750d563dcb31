// A loadable module with one known export, standing in for an add-on module.

extern "C" __attribute__((visibility("default"))) int fnAnswer(int base) { return base + 22; }
