#include "variant_names.h"

#include "position_text.h"
#include "weighted_ld_files.h"

std::string missing_id_name(std::string_view chromosome, std::int32_t position, std::string_view ref,
                            std::string_view alt) {
  std::string name;
  name.reserve(chromosome.size() + ref.size() + alt.size() + 14);
  name.append(chromosome).append(":").append(std::to_string(position)).append(":");
  return name.append(ref).append(":").append(alt);
}

std::string repeated_name(std::string_view name, int listing) {
  return std::string(name).append("~").append(std::to_string(listing));
}

bool needs_alias(std::string_view name) {
  return name.size() > static_cast<std::size_t>(snp_name_size - 1) || starts_with_byte_order_mark(name) ||
         looks_like_alias(name);
}

std::string alias_name(std::int32_t position, int number, int count) {
  std::string alias = "@" + std::to_string(position);
  if (count > 1) alias.append(".").append(std::to_string(number));
  return alias.size() > static_cast<std::size_t>(snp_name_size - 1) ? std::string() : alias;
}
