// A language module for the resource manager's tests: it translates two texts and lacks all others.

extern "C" __attribute__((visibility("default"))) const char* VeliroResourceText(int id) {
  switch (id) {
    case 140: return "Zantor Game Launcher (TH)";
    case 151: return "ต้องการออกจริงหรือไม่?";
    default: return nullptr;
  }
}
