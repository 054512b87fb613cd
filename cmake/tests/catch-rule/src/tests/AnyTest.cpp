// Tests may catch anything.
void T() {
  try {
  } catch (...) {
  }
}
