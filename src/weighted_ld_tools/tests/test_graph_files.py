"""The GraphML and GEXF files: what networkx and igraph read from them."""

import io
import xml.etree.ElementTree as ElementTree

from set_fixtures import GENES, PAIRS, SNPS, needs, temporary_folder, write_set
from weighted_ld_tools.errors import tool_error
from weighted_ld_tools.graph_files import graph_attributes, write_gexf, write_graphml
from weighted_ld_tools.set_folder import read_network

# Names that XML must escape.
ODD_SNPS = [("rs<1>", 1000), ("a&b", 2000), ('q"\'', 3000), ("s4", 4000), ("s5", 5000), ("s6", 6000)]
ODD_PAIRS = [("rs<1>", "a&b", "0.024"), ("a&b", 'q"\'', "0.9"), ('q"\'', "s4", "0.5")]


class GraphFiles(temporary_folder):
    def write(self, writer, name, about=None, **set_files):
        write_set(self.folder, **set_files)
        network = read_network(self.folder)
        with open(self.path(name), "wb") as out:
            writer(network, out, name, graph_attributes(network) if about is None else about(network))
        return self.path(name)

    def test_graphml_is_plain_xml_with_simple_types(self):
        graph = ElementTree.parse(self.write(write_graphml, "g.graphml", snps=ODD_SNPS, pairs=ODD_PAIRS)).getroot()
        ns = {"g": "http://graphml.graphdrawing.org/xmlns"}
        keys = {(k.get("for"), k.get("attr.name")): k.get("attr.type") for k in graph.findall("g:key", ns)}
        self.assertEqual(keys, {("node", "position"): "int", ("node", "weight"): "double",
                                ("node", "in_gene"): "boolean", ("node", "genes"): "string",
                                ("node", "degree"): "int", ("edge", "value"): "double", ("edge", "ld"): "double",
                                ("graph", "region"): "string"})
        self.assertEqual(graph.find("g:graph", ns).get("edgedefault"), "directed")
        self.assertEqual([n.get("id") for n in graph.iter("{%s}node" % ns["g"])], [name for name, _ in ODD_SNPS])
        first = graph.find("g:graph/g:edge", ns)
        self.assertEqual((first.get("source"), first.get("target")), ("rs<1>", "a&b"))

    @needs("networkx")
    def test_networkx_reads_it(self):
        import networkx
        graph = networkx.read_graphml(self.write(write_graphml, "g.graphml"))
        self.assertIs(type(graph), networkx.DiGraph)
        self.assertEqual((graph.number_of_nodes(), graph.number_of_edges()), (6, 10))
        self.assertEqual(graph.nodes["s3"], {"position": 3000, "weight": 0.8, "in_gene": True,
                                             "genes": "GENEA,ENSG2", "degree": 2})
        self.assertEqual(graph.nodes["s4"]["genes"], ".")
        self.assertIs(graph.nodes["s4"]["in_gene"], False)
        self.assertEqual(graph.edges["s2", "s1"], {"value": 0.424, "ld": 0.024})
        self.assertEqual(graph.edges["s1", "s2"], {"value": 0.024, "ld": 0.024})

    @needs("networkx")
    def test_a_pair_given_twice_is_two_edges(self):
        import networkx
        graph = networkx.read_graphml(self.write(write_graphml, "g.graphml", pairs=PAIRS + [("s1", "s2", "0.5")]))
        self.assertEqual(graph.number_of_edges("s1", "s2"), 2)

    @needs("igraph")
    def test_igraph_reads_it(self):
        import igraph
        graph = igraph.Graph.Read_GraphML(self.write(write_graphml, "g.graphml"))
        self.assertTrue(graph.is_directed())
        self.assertEqual((graph.vcount(), graph.ecount()), (6, 10))
        s3 = graph.vs.find(id="s3")
        self.assertEqual((s3["position"], s3["weight"], s3["in_gene"], s3["genes"], s3["degree"]),
                         (3000, 0.8, True, "GENEA,ENSG2", 2))
        edge = graph.es[graph.get_eid(graph.vs.find(id="s2").index, graph.vs.find(id="s1").index)]
        self.assertEqual((edge["value"], edge["ld"]), (0.424, 0.024))

    @needs("networkx")
    def test_gexf(self):
        import networkx
        graph = networkx.read_gexf(self.write(write_gexf, "g.gexf", snps=ODD_SNPS, pairs=ODD_PAIRS))
        self.assertEqual((graph.number_of_nodes(), graph.number_of_edges()), (6, 6))
        self.assertEqual(graph.edges["a&b", "rs<1>"]["ld"], 0.024)
        self.assertEqual(graph.nodes['q"\'']["genes"], "GENEA,ENSG2")

    @needs("networkx", "igraph")
    def test_graph_attributes_and_each_nodes_chromosome(self):
        import igraph
        import networkx
        path = self.write(write_graphml, "g.graphml",
                          about=lambda network: graph_attributes(network, "chr9", 0.2, "weighted_ld_export 1.2.3"))
        about = {"chromosome": "chr9", "region": "1000-6000", "ld_cutoff": 0.2, "version": "weighted_ld_export 1.2.3"}
        graph = networkx.read_graphml(path)
        self.assertEqual({k: v for k, v in graph.graph.items() if not k.endswith("_default")}, about)
        self.assertEqual({graph.nodes[snp]["chromosome"] for snp in graph}, {"chr9"})
        ig_graph = igraph.Graph.Read_GraphML(path)
        self.assertEqual({name: ig_graph[name] for name in ig_graph.attributes()}, about)
        self.assertEqual(set(ig_graph.vs["chromosome"]), {"chr9"})

    @needs("networkx", "igraph")
    def test_a_carriage_return_in_a_name_reads_back_as_one(self):
        import igraph
        import networkx
        genes = [("ENSG1", "a\rb", "pc", 1500, 3000)]
        path = self.write(write_graphml, "g.graphml", snps=[("s\r1", 1000)] + SNPS[1:], genes=genes,
                          pairs=[("s\r1", "s2", "0.5")])
        graph = networkx.read_graphml(path)
        self.assertEqual(graph.nodes["s2"]["genes"], "a\rb")
        self.assertIn("s\r1", graph)
        ig_graph = igraph.Graph.Read_GraphML(path)
        self.assertEqual(ig_graph.vs.find(id="s2")["genes"], "a\rb")

    @needs("networkx")
    def test_gexf_edges_carry_their_value_as_weight_and_the_graph_its_attributes(self):
        import networkx
        path = self.write(write_gexf, "g.gexf",
                          about=lambda network: graph_attributes(network, "9", 0.2, "weighted_ld_export 1.2.3"))
        graph = networkx.read_gexf(path)
        self.assertEqual(graph.edges["s2", "s1"]["weight"], 0.424)
        self.assertEqual(graph.edges["s1", "s2"]["weight"], 0.024)
        self.assertEqual(graph.nodes["s1"]["chromosome"], "9")
        meta = ElementTree.parse(path).getroot().find("{http://www.gexf.net/1.2draft}meta")
        self.assertEqual([(e.tag.split("}")[1], e.text) for e in meta],
                         [("creator", "weighted_ld_export 1.2.3 (through NetworkX %s)" % networkx.__version__),
                          ("description", "chromosome: 9; region: 1000-6000; ld_cutoff: 0.2")])

    def test_a_name_that_xml_cannot_hold(self):
        genes = GENES + [("ENSG4", "bad\x01name", "x", 1, 2)]
        with self.assertRaisesRegex(tool_error, r"^out.graphml: the name 'bad\\x01name' holds a character that XML"):
            write_set(self.folder, genes=genes)
            write_graphml(read_network(self.folder), io.BytesIO(), "out.graphml")
