# A test that stands for one that cannot run here: it fails with MESSAGE.
message(FATAL_ERROR "${MESSAGE}")
