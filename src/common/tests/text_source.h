// Text in memory as a reader's input, for the tests and the fuzz targets.
#pragma once

#include <string>
#include <utility>

#include "record_reader.h"

class text_source : public byte_source {
public:
  explicit text_source(std::string text) : text_(std::move(text)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = text_.copy(buffer, size, pos_);
    pos_ += n;
    return n;
  }

private:
  std::string text_;
  std::size_t pos_ = 0;
};
