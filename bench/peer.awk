# The awk hash join a user would write for the same conversion: SNP weights
# in a hash, LD values read as doubles (no single-precision step).
#   mawk -f peer.awk chr9_raw_processed.txt chr9_gene_processed.txt \
#        chr9_LD_unweighted.txt > chr9_LD_processed.txt
FILENAME == ARGV[1] { if (!($1 in position)) position[$1] = $2; next }
FILENAME == ARGV[2] { start[++genes] = $4; end[genes] = $5; next }
!weighted {
  for (snp in position) {
    weight[snp] = 0.4
    for (g = 1; g <= genes; g++)
      if (position[snp] + 0 >= start[g] + 0 && position[snp] + 0 <= end[g] + 0) { weight[snp] = 0.8; break }
  }
  weighted = 1
}
{
  printf "%s %s %f\n", $1, $2, 0.8 - (weight[$2] - $3)
  printf "%s %s %f\n", $2, $1, 0.8 - (weight[$1] - $3)
}
