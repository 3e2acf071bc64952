# Sourced by the workflow's tests: makes, in the working directory, a gzipped
# GTF (genes.gtf.gz): a gene of 40 kb every 200 kb, 40 on chromosome 9 from
# 10 Mb on and 20 on chromosome 22 from 17 Mb on, each with a transcript
# line.
awk 'BEGIN {OFS = "\t"
  for (n = 0; n < 60; n++) {
    chromosome = n < 40 ? "chr9" : "chr22"
    start = (n < 40 ? 10000000 : 17000000) + (n % 40) * 200000 + 1
    attributes = "gene_id \"ENSG" (10000 + n) "\"; gene_type \"protein_coding\"; gene_name \"GENE" n "\";"
    print chromosome, "HAVANA", "gene", start, start + 39999, ".", "+", ".", attributes
    print chromosome, "HAVANA", "transcript", start, start + 39999, ".", "+", ".", attributes
  }}' | gzip >genes.gtf.gz
